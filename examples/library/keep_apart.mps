# A large minimum distance: crowded points are slowed.
min-dist 40
create-pts
create-pts
create-pts
create-pts
step 200

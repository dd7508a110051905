# Two thousand points on one plate.
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
create-pts
step 30

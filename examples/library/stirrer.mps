# A wide mouse radius: the pointer stirs the plate.
radius 80
create-pts
create-pts
create-pts
create-pts
step 50

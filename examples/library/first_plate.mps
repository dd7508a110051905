# Three mixed populations on a fresh plate, a few hundred steps.
create-pts
create-pts
create-pts
step 200

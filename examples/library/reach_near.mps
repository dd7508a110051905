# A short reach: many attachers stay free.
create-pts
create-pts
create-pts
dist-gelb 5
dist-blau 5
step 300

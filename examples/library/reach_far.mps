# A long reach: the clusters join into one.
create-pts
create-pts
create-pts
dist-gelb 90
dist-blau 90
step 300

# Several populations, mouse force both ways, field off and on again.
create-pts
create-pts
create-blues
create-yellows
radius 60
mouse 388 225
step 20
attract-repel
step 20
cells off
step 2
dump
cells on
step 1
min-dist 30
dist-gelb 50
dist-blau 12
step 15
stats
dump

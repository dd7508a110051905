# Every command once, the errors they can raise, and a delete that leaves
# bonds behind.
delete
mouse 100 100
click
mouse 150 100
click
step 2
dump
create-pts
create-pts
step 10
delete
step 3
pause
step 5
create-yellows
dump
pause
radius 500
radius -1
min-dist 0
dist-gelb 101
dist-blau 4
mouse -2147483648 2147483647
click
step 5
stats
dump

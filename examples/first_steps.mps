# The first "Create Pts" on a fresh plate, then a few steps.
create-pts
dump
step
dump
step 9
stats
dump

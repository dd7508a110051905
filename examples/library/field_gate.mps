# Many blue and yellow attachers, few red nodes: the field decides who may attach.
create-blues
create-blues
create-blues
create-yellows
create-yellows
create-yellows
create-pts
step 300
pause

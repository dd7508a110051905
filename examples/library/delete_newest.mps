# Blue points first, mixed points after; then the newest 200 go.
create-blues
create-blues
create-pts
create-pts
step 200
delete
delete
step 20
pause

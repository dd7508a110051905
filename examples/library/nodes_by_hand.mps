# Red nodes dropped along a line, as clicks on the plate do.
mouse 200 225
click
mouse 260 225
click
mouse 320 225
click
mouse 380 225
click
mouse 440 225
click
mouse 500 225
click
mouse 560 225
click
create-blues
create-yellows
step 300
pause

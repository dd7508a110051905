# The same plate as "field_gate", with the field and its rule switched off.
cells off
create-blues
create-blues
create-blues
create-yellows
create-yellows
create-yellows
create-pts
step 300
pause

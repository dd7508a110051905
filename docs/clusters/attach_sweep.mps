# 48 red nodes on a grid, then 200 yellow attachers with the swept attach distance.
# The field stays on; yellow attachers bond where it is not negative.
mouse 60 45
click
mouse 154 45
click
mouse 248 45
click
mouse 342 45
click
mouse 436 45
click
mouse 530 45
click
mouse 624 45
click
mouse 718 45
click
mouse 60 117
click
mouse 154 117
click
mouse 248 117
click
mouse 342 117
click
mouse 436 117
click
mouse 530 117
click
mouse 624 117
click
mouse 718 117
click
mouse 60 189
click
mouse 154 189
click
mouse 248 189
click
mouse 342 189
click
mouse 436 189
click
mouse 530 189
click
mouse 624 189
click
mouse 718 189
click
mouse 60 261
click
mouse 154 261
click
mouse 248 261
click
mouse 342 261
click
mouse 436 261
click
mouse 530 261
click
mouse 624 261
click
mouse 718 261
click
mouse 60 333
click
mouse 154 333
click
mouse 248 333
click
mouse 342 333
click
mouse 436 333
click
mouse 530 333
click
mouse 624 333
click
mouse 718 333
click
mouse 60 405
click
mouse 154 405
click
mouse 248 405
click
mouse 342 405
click
mouse 436 405
click
mouse 530 405
click
mouse 624 405
click
mouse 718 405
click
create-yellows
create-yellows
create-yellows
create-yellows

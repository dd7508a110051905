# Two hundred agents for the Slurm sweep test.
create-pts
create-pts

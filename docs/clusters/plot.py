"""Draws the largest cluster against the yellow attach distance from a sweep's
CSV: every run as a point, the mean of the seeds as a line."""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

runs = defaultdict(list)
with open(sys.argv[1], newline="") as f:
    for row in csv.DictReader(f):
        runs[int(row["set_dist-gelb"])].append(int(row["largest"]))

distances = sorted(runs)
fig, ax = plt.subplots(figsize=(6.4, 4.0), dpi=100)
for d in distances:
    ax.scatter([d] * len(runs[d]), runs[d], s=12, color="#b08800", alpha=0.6)
ax.plot(distances, [sum(runs[d]) / len(runs[d]) for d in distances], color="#700070", marker="o",
        label="Mittel über 10 Seeds")
ax.set_xlabel("Anlager Dist. Gelb (Pixel)")
ax.set_ylabel("Größter Cluster nach 2000 Schritten (Agenten)")
ax.set_title("48 rote Knoten, 200 gelbe Anlagerer")
ax.set_ylim(bottom=0)
ax.grid(alpha=0.3)
ax.legend()
fig.tight_layout()
fig.savefig(sys.argv[2])

# The charts of docs/performance.md: time per call of each formatting case,
# ours against snprintf and the hand-written conversion (performance.png),
# and ours against the fastest exact peer (performance-peers.png).
# usage: gnuplot -e "data='performance.dat'; out='performance.png'; peers='peers.dat'; peers_out='performance-peers.png'" performance.gp
set terminal pngcairo size 1400,700 font "sans,11"
set output out
set title "Formatting one value: nanoseconds per call (log scale, lower is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [1:*]
set ylabel "ns per call"
set grid ytics
set xtics rotate by -30 left noenhanced
set key top left
plot data using 2:xtic(1) title "ours" lc rgb "#1b7837", \
     '' using 3 title "snprintf" lc rgb "#762a83", \
     '' using 4 title "hand-written" lc rgb "#bbbbbb"

# The chart in docs/performance-peers.png: per case, ours over the fastest
# peer whose bytes are glibc's, by instructions and by time, each bar drawn
# from 1 (as fast as that peer) to the ratio, with the case's target.
reset
set output peers_out
set title "Ours over the fastest peer whose bytes are glibc's (log scale; below 1, ours is faster)"
set datafile missing "-"
set style fill solid 0.85 border -1
set logscale y
set ytics (0.25, 0.35, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8)
set ylabel "ours / fastest exact peer"
set grid ytics
set xtics rotate by -30 left noenhanced
stats peers using 2 nooutput
set xrange [-0.6:STATS_records - 0.4]
set autoscale yfix
set offsets 0, 0, graph 0.05, graph 0.05
set rmargin 9
set key top left
set arrow from graph 0, first 1 to graph 1, first 1 nohead lw 2 lc rgb "#000000" front
plot peers using 0:(1):xtic(1) with points pt -1 notitle, \
     '' using ($0-0.2):2:($0-0.38):($0-0.02):(1):2 with boxxyerror title "instructions per message, net of the floor" lc rgb "#1b7837", \
     '' using ($0+0.2):3:($0+0.02):($0+0.38):(1):3 with boxxyerror title "time per message" lc rgb "#a6dba0", \
     '' using 0:4:($0-0.42):($0+0.42) with xerrorbars pt -1 lw 2 lc rgb "#b2182b" title "target, by instructions"

# The chart in docs/performance.png: time per call of each formatting case,
# ours against snprintf and the hand-written conversion.
# usage: gnuplot -e "data='performance.dat'; out='performance.png'" performance.gp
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

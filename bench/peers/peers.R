# Times the R peers on data shaped like diversity_bench's: 1000 samples of
# 2000 species, counts 0..999 with two thirds absent (fractional: + 0.5).
# Prints "<key> <milliseconds>", the median of three runs after a warm-up. vegan has no
# Brillouin index: its peer is the usual base-R form with lfactorial (as
# lgamma(n + 1), which takes fractional abundances too).
args <- commandArgs(trailingOnly = TRUE)
median_ms <- function(f) {
  f()
  median(sapply(1:3, function(i) system.time(f())[["elapsed"]])) * 1000
}
emit <- function(key, ms) cat(sprintf("%s %.3f\n", key, ms))
# The eigenanalysis with eigenvectors of a correlation matrix of n variables
# over n + 20 objects driven by five factors (eigen_bench's matrices).
for (n in c(1000, 2000)) {
  set.seed(1000 + n)
  f <- matrix(rnorm(5 * (n + 20)), nrow = 5)
  x <- matrix(rnorm(n * 5), ncol = 5) %*% f + 0.7 * matrix(rnorm(n * (n + 20)), nrow = n)
  c <- cor(t(x))
  emit(sprintf("eigen.%d.R", n), median_ms(function() eigen(c, symmetric = TRUE)))
}
set.seed(2000)
draw <- function(fraction) {
  n <- sample.int(3000, 2000 * 1000, replace = TRUE) - 1
  m <- ifelse(n < 2000, 0, n - 2000 + fraction)
  matrix(m, nrow = 1000)  # samples in rows, as vegan wants them
}
counts <- draw(0)
fractional <- draw(0.5)
brillouin <- function(x) (lfactorial(rowSums(x)) - rowSums(lfactorial(x))) / rowSums(x)
emit("diversity.brillouin.counts.R", median_ms(function() brillouin(counts)))
emit("diversity.brillouin.fractional.R", median_ms(function() brillouin(fractional)))
if (requireNamespace("vegan", quietly = TRUE)) {
  emit("diversity.shannon.vegan", median_ms(function() vegan::diversity(counts, "shannon")))
  # Distances: 2000 objects x 500 rows, about 40 % zeros (distance_bench's data).
  x <- matrix(ifelse(runif(2000 * 500) < 0.4, 0, sample.int(1000, 2000 * 500, TRUE) / 10),
              nrow = 2000)
  emit("dist.euclidean.vegdist", median_ms(function() vegan::vegdist(x, "euclidean")))
  emit("dist.bray.vegdist", median_ms(function() vegan::vegdist(x, "bray")))
}

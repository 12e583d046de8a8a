# Averages the logged readings
readings <- read.csv("readings.csv")
threshold <- 0.5

average <- function(values, trim = 0.1) {
  if (length(values) == 0) {
    return(NA)
  }
  mean(values, trim = trim)
}

print(average(readings$value[readings$value > threshold]))

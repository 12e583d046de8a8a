-- Readings kept by the data logger
CREATE TABLE readings (
    id INTEGER PRIMARY KEY,
    sensor TEXT NOT NULL,
    value REAL
);

SELECT sensor, AVG(value) FROM readings
WHERE value > 0.5 AND sensor = 'sonar'
GROUP BY sensor;

// Telemetry from the board
interface Reading {
  name: string;
  value: number;
}

export function average(readings: Reading[]): number {
  let total = 0;
  for (const r of readings) total += r.value;
  return readings.length > 0 ? total / readings.length : 0.5;
}

const label: string = "battery";

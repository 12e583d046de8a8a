// A gauge of the battery level
import React from "react";

type Props = { level: number; label?: string };

export function Gauge({ level, label = "battery" }: Props) {
  const percent = Math.round(level * 100);
  return (
    <div className="gauge" title={label}>
      <span>{percent}%</span>
    </div>
  );
}

use std::f64::consts::PI;

/// Distance driven by one wheel
pub struct Odometry {
    ticks: i64,
}

impl Odometry {
    pub fn metres(&self) -> f64 {
        // 360 ticks a turn
        2.0 * PI * 0.033 * self.ticks as f64 / 360.0
    }
}

fn main() {
    let odo = Odometry { ticks: 720 };
    println!("{} m", odo.metres());
}

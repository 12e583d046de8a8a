import 'dart:math';

// One wheel of the robot
class Wheel {
  final double radius = 0.033;
  int ticks = 0;

  double distance() {
    return 2 * pi * radius * ticks / 360;
  }
}

void main() {
  final wheel = Wheel();
  print('distance: ${wheel.distance()}');
}

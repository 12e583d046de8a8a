#pragma once

// Registers the robot families' product plug-ins the application ships (arm, humanoid,
// ROS car, in that order) with the product workbench, which cannot see them itself.
// Called at start-up before the root view exists; calling it again changes nothing.
void registerOrvexProductFamilies();

<?php
// Status page of the robot
$battery = 87;
function level(int $value): string {
    if ($value > 50) {
        return "good";
    }
    return 'low';
}
echo "Battery: " . level($battery);

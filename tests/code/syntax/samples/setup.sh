#!/bin/bash
# Installs the robot's services
set -e
COUNT=3
for i in $(seq 1 $COUNT); do
    echo "attempt $i"
done
if [ -f /etc/robot.conf ]; then
    systemctl restart robot
fi

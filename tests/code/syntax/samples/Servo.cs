using System;

namespace Robot
{
    // One servo of the arm
    public class Servo
    {
        private int angle = 90;

        public string Describe()
        {
            return $"servo at {angle} degrees";
        }

        public bool Move(int to) => to >= 0 && to <= 180;
    }
}

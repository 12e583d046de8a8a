package robot;

// One DC motor on the driver board
public class Motor {
    private final int pin;
    private double speed = 0.0;

    public Motor(int pin) {
        this.pin = pin;
    }

    public String describe() {
        return "motor on pin " + pin;
    }
}

package robot

// A distance sensor on the bumper
class Sensor(val name: String) {
    private var readings = 0

    fun read(raw: Int): Double {
        readings += 1
        return raw * 0.5
    }
}

fun main() {
    val sensor = Sensor("front")
    println("value: ${sensor.read(12)}")
}

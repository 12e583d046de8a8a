// Blinks the built-in light
const int kLed = 13;

void setup() {
  pinMode(kLed, OUTPUT);
  Serial.begin(115200);
}

void loop() {
  digitalWrite(kLed, HIGH);
  delay(500);
  Serial.println("tick");
}

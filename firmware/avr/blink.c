// LED blink for an Arduino Uno class board (ATmega328P, 16 MHz): the on-board LED on
// pin 13 (PB5) lights and goes dark every half second.
#include <avr/io.h>
#include <util/delay.h>

int main(void)
{
    DDRB |= _BV(DDB5);
    for (;;) {
        PORTB ^= _BV(PORTB5);
        _delay_ms(500);
    }
}

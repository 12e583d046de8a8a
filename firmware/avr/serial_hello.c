// Serial hello for an Arduino Uno class board (ATmega328P, 16 MHz): prints one greeting
// line a second at 9600 baud 8N1, the serial monitor's usual setting.
#include <avr/io.h>
#include <util/delay.h>

#define BAUD 9600
#include <util/setbaud.h>

static void sendByte(char c)
{
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = (uint8_t)c;
}

static void sendText(const char *text)
{
    while (*text)
        sendByte(*text++);
}

int main(void)
{
    UBRR0H = UBRRH_VALUE;
    UBRR0L = UBRRL_VALUE;
#if USE_2X
    UCSR0A |= _BV(U2X0);
#else
    UCSR0A &= (uint8_t)~_BV(U2X0);
#endif
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(TXEN0);
    for (;;) {
        sendText("Hello from OrvexDeck!\r\n");
        _delay_ms(1000);
    }
}

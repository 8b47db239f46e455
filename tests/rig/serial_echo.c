/* Serial firmware for the simulated boards: echoes every byte on UART0, or (COUNTER) sends a counting line. */
#include <avr/io.h>
#include <stdint.h>

/* F_CPU and BAUD_RATE come from the build. Double speed gives exact divisors for 250000 and
 * 500000 Bd at 16 MHz. */
#define DIVISOR ((F_CPU / 4 / BAUD_RATE - 1) / 2)

static void put(uint8_t c)
{
	while (!(UCSR0A & _BV(UDRE0)))
		;
	UDR0 = c;
}

#ifdef COUNTER
static void put_number(uint32_t n)
{
	char digits[10];
	uint8_t count = 0;
	do {
		digits[count++] = (char)('0' + n % 10);
		n /= 10;
	} while (n);
	while (count)
		put((uint8_t)digits[--count]);
}
#endif

int main(void)
{
	UCSR0A = _BV(U2X0);
	UBRR0H = (uint8_t)(DIVISOR >> 8);
	UBRR0L = (uint8_t)DIVISOR;
	UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
	UCSR0B = _BV(RXEN0) | _BV(TXEN0);
#ifdef COUNTER
	/* One line "N\r\n" each time a byte arrives, N counting the bytes received. */
	uint32_t received = 0;
	for (;;) {
		while (!(UCSR0A & _BV(RXC0)))
			;
		(void)UDR0;
		put_number(++received);
		put('\r');
		put('\n');
	}
#else
	for (;;) {
		while (!(UCSR0A & _BV(RXC0)))
			;
		put(UDR0);
	}
#endif
}

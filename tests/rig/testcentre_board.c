/* Firmware for the test centre's simulated board: sends text lines, a counter or a sine on command and echoes the rest. */
#include <avr/io.h>
#include <stdint.h>

#include "rig/TestCentreBoardCodes.h"

/* F_CPU and BAUD_RATE come from the build. Double speed gives exact divisors for 250000 and
 * 500000 Bd at 16 MHz. */
#define DIVISOR ((F_CPU / 4 / BAUD_RATE - 1) / 2)
/* Timer 1 runs at F_CPU / 64: 250 ticks per millisecond at 16 MHz. */
#define TICKS_PER_MS (F_CPU / 64 / 1000)

static uint8_t mode = TC_QUIET;
static uint16_t step;      /* position in the counter or the sine, or the number of the next line */
static char line[16];      /* the text line being sent */
static uint8_t lineLength, linePosition;
static uint16_t pauseTicks; /* between two sent bytes */
static uint16_t lastSent;

static void put(uint8_t c)
{
	while (!(UCSR0A & _BV(UDRE0)))
		;
	UDR0 = c;
}

static void makeLine(void)
{
	static const char prefix[] = "Zeile ";
	char digits[5];
	uint8_t count = 0;
	uint16_t n = step++;
	lineLength = 0;
	for (const char *p = prefix; *p; p++)
		line[lineLength++] = *p;
	do {
		digits[count++] = (char)('0' + n % 10);
		n /= 10;
	} while (n);
	while (count)
		line[lineLength++] = digits[--count];
	line[lineLength++] = '\r';
	line[lineLength++] = '\n';
	linePosition = 0;
}

static uint8_t nextByte(void)
{
	switch (mode) {
	case TC_TEXT:
		if (linePosition == lineLength)
			makeLine();
		return (uint8_t)line[linePosition++];
	case TC_COUNTER:
		return (uint8_t)step++;
	default:
		return tcWave[step++ % TC_WAVE_SAMPLES];
	}
}

static void start(uint8_t command)
{
	mode = command;
	step = 0;
	lineLength = linePosition = 0;
}

int main(void)
{
	UCSR0A = _BV(U2X0);
	UBRR0H = (uint8_t)(DIVISOR >> 8);
	UBRR0L = (uint8_t)DIVISOR;
	UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
	UCSR0B = _BV(RXEN0) | _BV(TXEN0);
	TCCR1B = _BV(CS11) | _BV(CS10);

	uint8_t pacePending = 0;
	for (;;) {
		if (UCSR0A & _BV(RXC0)) {
			uint8_t c = UDR0;
			if (pacePending) {
				pacePending = 0;
				pauseTicks = (uint16_t)(c * TICKS_PER_MS);
			} else if (c == TC_TEXT || c == TC_COUNTER || c == TC_WAVE || c == TC_QUIET) {
				start(c);
			} else if (c == TC_PACE) {
				pacePending = 1;
			} else {
				put(c);
			}
		}
		if (mode != TC_QUIET && (UCSR0A & _BV(UDRE0)) && (uint16_t)(TCNT1 - lastSent) >= pauseTicks) {
			lastSent = TCNT1;
			UDR0 = nextByte();
		}
	}
}

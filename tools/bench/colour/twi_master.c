/*
 * TWI (I2C) master driver for the ATmega8/ATmega328P, interrupt driven.
 *
 * The driver keeps one transfer in flight: twi_start() queues it, the
 * TWI interrupt walks it through the bus states, and twi_busy() tells
 * the caller when the bus is free again.
 */
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <util/twi.h>
#include <util/atomic.h>
#include <stdint.h>
#include <string.h>

#ifndef F_CPU
#define F_CPU 16000000UL
#endif
#define TWI_FREQ 100000UL
#define TWI_BUFFER_SIZE 32
#define TWI_READ 1
#define TWI_WRITE 0

typedef enum {
    TWI_IDLE,
    TWI_MASTER_TX,
    TWI_MASTER_RX,
    TWI_ERROR
} twi_state_t;

static volatile twi_state_t state = TWI_IDLE;
static volatile uint8_t buffer[TWI_BUFFER_SIZE];
static volatile uint8_t length;
static volatile uint8_t index;
static volatile uint8_t slave;
static volatile uint8_t error_code;

static const char msg_error[] PROGMEM = "TWI: Fehler 0x%02x bei \"%s\"\n";
static const char msg_done[] PROGMEM = "TWI: fertig\n";

/* Sets the bit rate: SCL = F_CPU / (16 + 2 * TWBR * prescaler). */
void twi_init(void)
{
    TWSR = 0;                                   // prescaler 1
    TWBR = (uint8_t)(((F_CPU / TWI_FREQ) - 16) / 2);
    TWCR = _BV(TWEN) | _BV(TWIE);
    state = TWI_IDLE;
}

uint8_t twi_busy(void)
{
    uint8_t busy;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        busy = state == TWI_MASTER_TX || state == TWI_MASTER_RX;
    }
    return busy;
}

int8_t twi_start(uint8_t address, const uint8_t *data, uint8_t count, uint8_t read)
{
    if (count > TWI_BUFFER_SIZE)
        return -1;
    while (twi_busy())
        ;
    slave = (uint8_t)(address << 1) | (read ? TWI_READ : TWI_WRITE);
    length = count;
    index = 0;
    if (!read && data != NULL)
        memcpy((void *)buffer, data, count);
    state = read ? TWI_MASTER_RX : TWI_MASTER_TX;
    TWCR = _BV(TWINT) | _BV(TWSTA) | _BV(TWEN) | _BV(TWIE);
    return 0;
}

uint8_t twi_result(uint8_t *data, uint8_t count)
{
    if (state == TWI_ERROR)
        return error_code;
    for (uint8_t i = 0; i < count && i < length; i++)
        data[i] = buffer[i];
    return 0;
}

static void twi_stop(twi_state_t next)
{
    TWCR = _BV(TWINT) | _BV(TWSTO) | _BV(TWEN);
    while (TWCR & _BV(TWSTO))
        ;
    state = next;
}

ISR(TWI_vect)
{
    switch (TW_STATUS) {
    case TW_START:
    case TW_REP_START:
        TWDR = slave;
        TWCR = _BV(TWINT) | _BV(TWEN) | _BV(TWIE);
        break;
    case TW_MT_SLA_ACK:
    case TW_MT_DATA_ACK:
        if (index < length) {
            TWDR = buffer[index++];
            TWCR = _BV(TWINT) | _BV(TWEN) | _BV(TWIE);
        } else {
            twi_stop(TWI_IDLE);
        }
        break;
    case TW_MR_DATA_ACK:
        buffer[index++] = TWDR;
        /* fall through */
    case TW_MR_SLA_ACK:
        if (index + 1 < length)
            TWCR = _BV(TWINT) | _BV(TWEA) | _BV(TWEN) | _BV(TWIE);
        else
            TWCR = _BV(TWINT) | _BV(TWEN) | _BV(TWIE);
        break;
    case TW_MR_DATA_NACK:
        buffer[index++] = TWDR;
        twi_stop(TWI_IDLE);
        break;
    default:
        error_code = TW_STATUS;
        twi_stop(TWI_ERROR);
        break;
    }
}

/* Reads one register of a device, e.g. the seconds of a DS1307 clock. */
int16_t twi_read_register(uint8_t address, uint8_t reg)
{
    uint8_t value = 0;
    if (twi_start(address, &reg, 1, 0) < 0)
        return -1;
    while (twi_busy())
        ;
    if (twi_start(address, NULL, 1, 1) < 0)
        return -1;
    while (twi_busy())
        ;
    if (twi_result(&value, 1) != 0) {
        printf_P(msg_error, error_code, "read");
        return -1;
    }
    puts_P(msg_done);
    return value;
}

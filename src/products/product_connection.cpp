/*
 * Derives a text key for a device from its connection fields.
 */
#include "products/product_connection.h"

QString ProductConnection::agentConversationKey() const
{
    const QString trimmedSerial = serial.trimmed();
    return productType + u':' + username + u'@' + (trimmedSerial.isEmpty() ? host : trimmedSerial);
}

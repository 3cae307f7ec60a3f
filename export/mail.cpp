#include "export/mail.h"

QVector<platform::Binding> MailBindings()
{
    return {};
}

#include "app/lastchannel.h"

#include "platform/atomicfile.h"

namespace {

const QString Key = QStringLiteral("player/lastChannel");

} // namespace

LastChannel::LastChannel()
    : m_state(QStringLiteral("vistrel"), QStringLiteral("state"))
{
}

QByteArray LastChannel::address() const
{
    if (m_state.contains(Key))
        return m_state.value(Key).toByteArray();
    const QByteArray old = QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).value(Key).toByteArray();
    return old.size() <= MaxAddressBytes ? old : QByteArray();
}

void LastChannel::remember(const QByteArray &address)
{
    if (address.size() > MaxAddressBytes || m_state.value(Key).toByteArray() == address)
        return;
    m_state.setValue(Key, address);
    // An account's channel address holds its password: the file is the
    // viewer's alone. Qt keeps a file's permissions when it rewrites it,
    // so once per run is enough; a channel change writes nothing more.
    if (!m_madePrivate) {
        m_state.sync();
        keepPrivate(m_state.fileName());
        m_madePrivate = true;
    }
}

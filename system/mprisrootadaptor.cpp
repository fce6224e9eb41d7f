#include "system/mprisrootadaptor.h"

#include "system/mprisservice.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

bool MprisRootAdaptor::fullscreen() const
{
    return m_service->fullscreen();
}

void MprisRootAdaptor::setFullscreen(bool on)
{
    m_service->busSetFullscreen(on);
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Vistrel");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("vistrel");
}

void MprisRootAdaptor::Raise()
{
    emit m_service->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    emit m_service->quitRequested();
}

#include "system/mprisplayeradaptor.h"

#include "system/mprisservice.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return MprisService::statusName(m_service->playbackStatus());
}

// Only the normal rate exists; a client asking for 0 means pause.
void MprisPlayerAdaptor::setRate(double rate)
{
    if (rate == 0.0)
        m_service->busPause();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_service->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_service->busSetVolume(volume);
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service->canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service->canGoPrevious();
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_service->hasTrack();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service->hasTrack();
}

void MprisPlayerAdaptor::Next()
{
    m_service->busNext();
}

void MprisPlayerAdaptor::Previous()
{
    m_service->busPrevious();
}

void MprisPlayerAdaptor::Pause()
{
    m_service->busPause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->busPlayPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_service->busStop();
}

void MprisPlayerAdaptor::Play()
{
    m_service->busPlay();
}

void MprisPlayerAdaptor::Seek(qlonglong)
{
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &, qlonglong)
{
}

void MprisPlayerAdaptor::OpenUri(const QString &)
{
}

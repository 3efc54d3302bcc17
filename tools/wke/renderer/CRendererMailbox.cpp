/*
 * Queues what any thread hands over, under one lock, and posts at most one wake at a time.
 * m_bWoken stays set from a successful post until Take finds the queue empty, so the puts in
 * between post nothing. Take hands out the mail in order, then the pipe's end once. A refused post
 * sets m_bWakeLost for the message loop to see.
 */
#include "CRendererMailbox.h"

#include "CImageDecoder.h"
#include "CPageBuild.h"
#include "CRendererMessage.h"

CRendererMailbox::CRendererMailbox(HWND hTarget, const CWakes& wakes)
    : m_hTarget(hTarget), m_wakes(wakes)
{
}

CRendererMailbox::~CRendererMailbox() = default;

void CRendererMailbox::PutCommand(std::unique_ptr<CRendererMessage> command)
{
    CMail mail;
    mail.command = std::move(command);
    Put(std::move(mail), m_wakes.command);
}

void CRendererMailbox::PutBuild(std::unique_ptr<CPageBuild> build)
{
    CMail mail;
    mail.build = std::move(build);
    Put(std::move(mail), m_wakes.built);
}

void CRendererMailbox::PutImage(std::unique_ptr<CDecodedImage> image)
{
    CMail mail;
    mail.image = std::move(image);
    Put(std::move(mail), m_wakes.decoded);
}

void CRendererMailbox::PutEnd() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bEnded = true;
    Wake(m_wakes.ended);
}

void CRendererMailbox::Put(CMail mail, UINT wake)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_mail.push_back(std::move(mail));
    Wake(wake);
}

void CRendererMailbox::Wake(UINT message)
{
    if (m_bWoken)
        return;
    // When the post is refused, m_bWoken stays false, so the next put tries to post again; the
    // loop's WakeLost check takes care of the mail that is already waiting.
    m_bWoken = ::PostMessageW(m_hTarget, message, 0, 0) != FALSE;
    if (!m_bWoken)
        m_bWakeLost.store(true);
}

bool CRendererMailbox::Take(CMail& mail, bool& ended)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The flag is cleared at every take, because the caller is draining the queue at that point.
    m_bWakeLost.store(false);
    ended = false;
    if (!m_mail.empty()) {
        mail = std::move(m_mail.front());
        m_mail.pop_front();
        return true;
    }
    // The end is handed out only once the queue is empty, so mail put before PutEnd is always
    // taken first.
    if (m_bEnded && !m_bEndTaken) {
        m_bEndTaken = true;
        ended = true;
        return true;
    }
    m_bWoken = false;
    return false;
}

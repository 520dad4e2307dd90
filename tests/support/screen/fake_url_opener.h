#pragma once
// A URL opener that records what it was asked to open instead of starting a program.

#include "platform/ui/url_opener.h"

#include <QList>

namespace kestrune::test {

class FakeUrlOpener final : public ui::UrlOpener {
public:
    bool canOpen(const QUrl& url) const override { return url.isValid() && !refuseAll; }
    bool open(const QUrl& url) override
    {
        if (!canOpen(url))
            return false;
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
    bool refuseAll = false;
};

}  // namespace kestrune::test

#pragma once
// A clipboard that keeps its text in memory.

#include "platform/ui/clipboard.h"

namespace kestrune::test {

class FakeClipboard final : public ui::Clipboard {
public:
    QString text() const override { return text_; }
    void setText(const QString& text) override { text_ = text; }

private:
    QString text_;
};

}  // namespace kestrune::test

#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QLineEdit;

namespace mainwindow {

// A port box: digits only, typed or pasted, at most five. Leaving it with a text that is not a
// port in its range puts back the port it held before the edit and says why; no other box
// changes.
class PortBox : public QObject {
    Q_OBJECT
public:
    PortBox(QLineEdit* box, std::int32_t minimum, std::int32_t maximum, QString fallback,
            std::function<void(const QString&)> tell);

    // The rule of leaving the box, for a save.
    void apply();
    // Runs after the box has kept a port or put one back.
    void setAfterCheck(std::function<void()> work) { afterCheck_ = std::move(work); }
    bool isPort(const QString& text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    std::int32_t minimum_;
    std::int32_t maximum_;
    QString fallback_;
    std::function<void(const QString&)> tell_;
    std::function<void()> afterCheck_;
    QString previous_;
};

} // namespace mainwindow

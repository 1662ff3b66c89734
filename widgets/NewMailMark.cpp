#include "widgets/NewMailMark.h"

#include "platform/gui/ResourceBitmap.h"
#include "resources/ResourceIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace
{

// The count's red circle, half over the envelope's top right corner.
constexpr int kBadgeSize = 34;
constexpr int kRightMargin = kBadgeSize / 2 + 6;
// A red that a child sees at once on white and on the chosen row's blue.
const QString kBadgeStyle = QStringLiteral("QLabel { background: rgb(218, 32, 38); color: white;"
                                           " border: 2px solid white; border-radius: %1px;"
                                           " font-weight: bold; font-size: %1px; }")
                                .arg(kBadgeSize / 2);

} // namespace

CNewMailMark::CNewMailMark(QWidget* parent)
    : QWidget(parent), m_envelope(platform::LoadResourceBitmap(vimlo::res::kNewMailEnvelope))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_pCount = new QLabel(this);
    m_pCount->setObjectName(QStringLiteral("newMailCount"));
    m_pCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pCount->setAlignment(Qt::AlignCenter);
    m_pCount->setStyleSheet(kBadgeStyle);
    m_pCount->resize(kBadgeSize, kBadgeSize);
    hide();
}

CNewMailMark* CNewMailMark::OnRow(QListWidget& list, int row, const QString& objectName)
{
    QListWidgetItem* item = list.item(row);
    if (item == nullptr)
        return nullptr;
    if (QWidget* holder = list.itemWidget(item))
        return holder->findChild<CNewMailMark*>();
    // The list shows a row's widget whenever it lays its rows out: the mark
    // sits in a holder that is always shown, and hides itself.
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    holder->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new CNewMailMark(holder);
    mark->setObjectName(objectName);
    layout->addWidget(mark);
    list.setItemWidget(item, holder);
    return mark;
}

void CNewMailMark::SetCount(int count)
{
    m_pCount->setText(count > kLargestShownCount ? QString::number(kLargestShownCount) + QLatin1Char('+')
                                                 : QString::number(count));
    setVisible(count > 0);
}

QRect CNewMailMark::EnvelopeRect() const
{
    const QSize size = m_envelope.size();
    return QRect(QPoint(width() - size.width() - kRightMargin, (height() - size.height()) / 2), size);
}

void CNewMailMark::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect envelope = EnvelopeRect();
    m_pCount->move(envelope.right() - kBadgeSize / 2, envelope.top() - kBadgeSize / 2);
}

void CNewMailMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(EnvelopeRect().topLeft(), m_envelope);
}

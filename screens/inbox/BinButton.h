#pragma once
// The bin button of the inbox and the message screen: a waste-paper basket a
// child presses to throw a letter away (into the bin, model/MailBin.h), and
// the sound that says it went.

#include <QRect>

class CPictureButton;
class CSession;
class QWidget;

CPictureButton* MakeBinButton(QWidget* parent, const QRect& place);
// Stops what plays and plays "Sounds/bin.wav" from the shipped folder.
void PlayThrowAwaySound(const CSession& session);

#pragma once
// Internal to the automation channel: one request line and its answer.

#include <functional>

#include <QByteArray>
#include <QJsonObject>

struct AutomationReply {
  QJsonObject answer;  // {"error": why} when the request failed
  // Input to deliver before the answer is sent (click, type, key, close); may open a
  // modal window and return only when it is closed.
  std::function<void()> input;
};

// Parses and carries out one request line (UTF-8, without the line end).
AutomationReply HandleAutomationRequest(const QByteArray& line);

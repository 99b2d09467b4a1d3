#pragma once

// How a mail composer finished; the numbers are the platform's.
enum class MailComposeResult { cancelled = 0, saved = 1, sent = 2, failed = 3 };

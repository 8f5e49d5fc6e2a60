// The end-user agreement of Korvane, fixed at build time.
#pragma once

// Plain text, lines separated by line ends, no line end after the last.
const char* AgreementText();

/*
 * Turns a finished build into the lines a front end prints: notes, then findings, and last either
 * the refusal or the budget line, so `written` stays empty exactly when findings block the image.
 */
#include "authoring/project/build_report.h"

namespace intro::authoring {

BuildReport reportBuild(const BuildResult& result, const std::string& output, bool allowFindings) {
    BuildReport report;
    report.remarks = result.notes;
    for (const Finding& f : result.findings) report.remarks.push_back(f.text());
    if (!result.findings.empty() && !allowFindings) {
        const size_t n = result.findings.size();
        report.remarks.push_back("introbuild: " + std::to_string(n) + (n == 1 ? " finding" : " findings") +
                                 "; no image written (--allow-findings writes it all the same)");
        return report;
    }
    report.written = output + ": " + result.budget;
    return report;
}

}  // namespace intro::authoring

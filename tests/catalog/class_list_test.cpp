// The class list: rows by group from the session's class list, whatever its
// members hold, and the agreement gate against the test service.
#include "catalog/class_list_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/login_session.h"
#include "net/service_requests.h"
#include "service/faults.h"
#include "store/documents.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/support/busy_mark.h"
#include "tests/support/click_control.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/ui_thread.h"

namespace {

using ClassListTest = PageTest<ClassPanel0>;

// What a row shows: its two labels, and the class id of a class row.
std::string Describe(CContainerUI* row) {
  std::string text = row->FindSubControl("label0")->GetText() + "|" + row->FindSubControl("label1")->GetText();
  Json::Value data;
  if (ParseDocumentText(row->GetUserData(), data))
    text += "|" + data["id"].asString() + "/" + data["xieyiid"].asString();
  return text;
}

TEST_F(ClassListTest, RowsFollowTheGroupsWhateverTheirMembersHold) {
  AppSession::Instance().classesDoc = ParseJson(R"({"s":10006,"list":[
    {"myClassName":"建造师","endDateTime":"2016-12-31","xieyiId":7,
     "myClassList":[{"myClassId":31,"myClassName":"经济","teacher":"梅"},
                    {"myClassId":"x","myClassName":"没有编号"},
                    {"myClassId":32,"myClassName":["错"],"teacher":5}]},
    {"myClassName":"空组","endDateTime":"2030-01-01","myClassList":[]},
    {"myClassName":"单班","endDateTime":"2030-06-30","xieyiId":0,"myClassId":21,"teacher":"赵"},
    {"myClassName":"旧式","endDateTime":20300101,"myClassList":"none","myClassId":22,"xieyiId":[1]},
    7,
    null
  ]})");
  page_->BuildClassList();
  const char* expected[] = {
      "建造师|[ 2016-12-31 到期 ]",
      "经济|梅|31/7",
      "||32/7",                    // wrong types show nothing
      "空组|[ 2030-01-01 到期 ]",  // an empty list: no class row
      "单班|[ 2030-06-30 到期 ]",
      "单班|赵|21/0",  // the group is its own class
      "旧式|[  到期 ]",
      "旧式||22/0",
  };
  ASSERT_EQ(List()->GetCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < List()->GetCount(); ++i) {
    EXPECT_EQ(Describe(dynamic_cast<CContainerUI*>(List()->GetItemAt(i))), expected[i]) << i;
  }
  // Built again from scratch: no row is left over.
  AppSession::Instance().classesDoc = ParseJson(R"({"s":10006})");
  page_->BuildClassList();
  EXPECT_EQ(List()->GetCount(), 0);
}

TEST_F(ClassListTest, ARowWhoseDataDoesNotParseOpensNothing) {
  AppSession::Instance().classesDoc =
      ParseJson(R"({"list":[{"myClassName":"组","xieyiId":7,"myClassList":[{"myClassId":31,"myClassName":"班"}]}]})");
  page_->BuildClassList();
  ASSERT_EQ(List()->GetCount(), 2);
  for (const char* data : {"{\"id\":", "[]", "{\"xieyiid\":\"7\"}"}) {
    List()->GetItemAt(1)->SetUserData(data);
    ClickOn(*page_, InRow(1, "goBtn"));
  }
  EXPECT_TRUE(main_->openedClasses.empty());
}

class AgreementGateTest : public ClassListTest {
 protected:
  void SetUp() override {
    ClassListTest::SetUp();
    // The test service's first account: classes 11 and 12 of a gated group
    // (its agreement for 11 accepted), class 21 of a group with agreement 5.
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/中"), answer));
    ASSERT_TRUE(SendServiceRequest(ClassListRequest(), answer));
    AppSession::Instance().classesDoc = answer;
    page_->BuildClassList();
    sandbox_.service().service().log().Clear();
  }

  // The play button of the class row with that id.
  CControlUI* PlayButtonOf(const std::string& classId) {
    for (int i = 0; i < List()->GetCount(); ++i) {
      Json::Value data;
      if (ParseDocumentText(List()->GetItemAt(i)->GetUserData(), data) && data["id"] == classId) {
        return InRow(i, "goBtn");
      }
    }
    ADD_FAILURE() << "no class " << classId;
    return nullptr;
  }
  int AgreementChecks() {
    int checks = 0;
    for (const Json::Value& entry : sandbox_.service().service().log().Entries()) {
      checks += entry["path"].asString() == "/study/isprotocol";
    }
    return checks;
  }

  ProgramSandbox sandbox_;
};

TEST_F(AgreementGateTest, AnAcceptedAgreementOrAnUngatedGroupOpensTheClass) {
  ClickOn(*page_, PlayButtonOf("11"));
  EXPECT_TRUE(main_->openedClasses.empty());  // the check runs on a worker
  ClickOn(*page_, PlayButtonOf("11"));        // one check at a time
  ASSERT_TRUE(PumpUntil([] { return !main_->openedClasses.empty(); }));
  ClickOn(*page_, PlayButtonOf("21"));
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"11", "21"}));
  EXPECT_EQ(AgreementChecks(), 1);  // only the gated class was checked
}

TEST_F(AgreementGateTest, ARefusedAgreementShowsTheNoticeEachTimeAndOpensNothing) {
  const ModalCloser notices("baoguoxieyi");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ClickOn(*page_, PlayButtonOf("12"));
    ASSERT_TRUE(PumpUntil([&] { return notices.Closed() == attempt; }));
    EXPECT_EQ(ShownBusyMark(*page_), nullptr);
  }
  EXPECT_TRUE(main_->openedClasses.empty());
  EXPECT_EQ(AgreementChecks(), 2);
}

TEST_F(AgreementGateTest, AHeldCheckShowsTheBusyMarkUntilItsAnswer) {
  FaultPlan held;
  held.path = "/study/isprotocol";
  held.hang = true;
  sandbox_.service().service().faults().Set(held);
  ClickOn(*page_, PlayButtonOf("11"));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);  // nothing before its delay
  ASSERT_TRUE(PumpUntil([this] { return BusyMarkText(*page_) == "正在加载…"; }));
  sandbox_.service().service().faults().Set({});  // the held request is answered now
  ASSERT_TRUE(PumpUntil([] { return !main_->openedClasses.empty(); }));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"11"}));
}

TEST_F(AgreementGateTest, ACheckWithoutAnAnswerSaysSoAndRetryOpensTheClass) {
  FaultPlan broken;
  broken.path = "/study/isprotocol";
  broken.status = 500;
  sandbox_.service().service().faults().Set(broken);
  const ModalCloser notices("baoguoxieyi");
  ClickOn(*page_, PlayButtonOf("11"));
  ASSERT_TRUE(PumpUntil([this] { return BusyMarkText(*page_) == "协议确认失败，请检查网络后重试"; }));
  EXPECT_EQ(notices.Closed(), 0);  // no answer is no refusal
  EXPECT_TRUE(main_->openedClasses.empty());

  sandbox_.service().service().faults().Set({});
  ClickControl(ShownBusyMark(*page_), "chongshi");
  ASSERT_TRUE(PumpUntil([] { return !main_->openedClasses.empty(); }));
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"11"}));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
  EXPECT_EQ(AgreementChecks(), 2);
}

TEST_F(AgreementGateTest, AFailedChecksMessageGoesWithTheNextClassOpened) {
  FaultPlan broken;
  broken.path = "/study/isprotocol";
  broken.status = 500;
  sandbox_.service().service().faults().Set(broken);
  ClickOn(*page_, PlayButtonOf("11"));
  ASSERT_TRUE(PumpUntil([this] { return !BusyMarkText(*page_).empty() && BusyMarkText(*page_) != "正在加载…"; }));
  ClickOn(*page_, PlayButtonOf("21"));
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"21"}));
}

TEST_F(AgreementGateTest, AnAnswerAfterTheLogoutOpensNothing) {
  FaultPlan slow;
  slow.delayMs = 300;
  slow.times = 1;
  sandbox_.service().service().faults().Set(slow);
  ClickOn(*page_, PlayButtonOf("11"));
  CloseCurrentSession();
  // The page takes the next check only once the late answer came back.
  ASSERT_TRUE(PumpUntil([this] {
    ClickOn(*page_, PlayButtonOf("11"));
    return AgreementChecks() == 2;
  }));
  ASSERT_TRUE(PumpUntil([] { return !main_->openedClasses.empty(); }));
  EXPECT_EQ(main_->openedClasses, (std::vector<std::string>{"11"}));  // by the second check only
  EXPECT_EQ(ShownBusyMark(*page_), nullptr);
}

}  // namespace

// QDApp - window side
// QDDUIBackgroundView: the background of a dialog window.
#import "QDDUIBackgroundView.h"

@implementation QDDUIBackgroundView
@end

#import <Foundation/Foundation.h>

// Connects to the robot over Bluetooth
@interface Bluetooth : NSObject
@property (nonatomic) int retries;
- (BOOL)connect:(NSString *)name;
@end

@implementation Bluetooth
- (BOOL)connect:(NSString *)name {
    NSLog(@"connecting to %@", name);
    return self.retries > 3;
}
@end

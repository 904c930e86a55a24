#!/usr/bin/python3
# A camera for the end-to-end tests: the bed seen from above as a short motion-JPEG video,
# 640 x 480: a light bed with a dark frame whose corners lie at known picture points, a red
# disc in its middle and a blue one near its top-left corner (so a mirrored or colour-swapped
# picture shows). Usage: make_camera_video.py <out.avi>
import sys

import cv2
import numpy as np

corners = np.array([[80, 60], [560, 70], [580, 430], [60, 420]], np.int32)
writer = cv2.VideoWriter(sys.argv[1], cv2.VideoWriter_fourcc(*"MJPG"), 10, (640, 480))
for i in range(10):
    frame = np.full((480, 640, 3), (40, 40, 40), np.uint8)
    cv2.fillPoly(frame, [corners], (200, 220, 230))
    cv2.polylines(frame, [corners], True, (0, 0, 0), 4)
    cv2.circle(frame, (320 + 4 * i, 245), 60, (0, 0, 230), -1)  # red (BGR)
    cv2.circle(frame, (150, 120), 30, (230, 0, 0), -1)  # blue (BGR)
    writer.write(frame)
writer.release()

package com.korvolabs.images;

/**
 * The EXIF of a DNG file, under the names of its tags.
 *
 * <p>Besides texts proper, a string holds a rational ("1/250", or "0/0" when the file has none), a date
 * ("2021-05-17T09:41:07+2:00", with the zone "-15:01" when the file has none), or a date's format and file
 * offset ("1,462"). An enumerated number that the file leaves out is -1.
 */
public class KorvoDngExif {
    // The image and its dates
    public String mImageDescription, mMake, mModel, mSoftware, mArtist, mCopyright, mCopyright2, mUserComment,
        mDateTime, mDateTimeStorageInfo, mDateTimeOriginal, mDateTimeOriginalStorageInfo, mDateTimeDigitized,
        mDateTimeDigitizedStorageInfo;
    public long mTIFF_EP_StandardID, mExifVersion, mFlashPixVersion;

    // The exposure
    public String mExposureTime, mFNumber, mShutterSpeedValue, mApertureValue, mBrightnessValue,
        mExposureBiasValue, mMaxApertureValue, mFocalLength, mDigitalZoomRatio, mExposureIndex,
        mSubjectDistance, mGamma, mBatteryLevelR, mBatteryLevelA;
    public long mExposureProgram, mMeteringMode, mLightSource, mFlash, mFlashMask, mSensingMethod,
        mColorSpace, mFileSource, mSceneType, mCustomRendered, mExposureMode, mWhiteBalance,
        mSceneCaptureType, mGainControl, mContrast, mSaturation, mSharpness, mSubjectDistanceRange,
        mSelfTimerMode, mImageNumber, mFocalLengthIn35mmFilm, mISOSpeedRatings0, mISOSpeedRatings1,
        mISOSpeedRatings2, mSensitivityType, mStandardOutputSensitivity, mRecommendedExposureIndex, mISOSpeed,
        mISOSpeedLatitudeyyy, mISOSpeedLatitudezzz, mSubjectAreaCount, mSubjectArea0, mSubjectArea1,
        mSubjectArea2, mSubjectArea3;

    // The sensor and the stored picture
    public long mComponentsConfiguration;
    public String mCompresssedBitsPerPixel;
    public long mPixelXDimension, mPixelYDimension;
    public String mFocalPlaneXResolution, mFocalPlaneYResolution;
    public long mFocalPlaneResolutionUnit, mCFARepeatPatternRows, mCFARepeatPatternCols;
    public byte[] mCFAPattern = new byte[64]; // 8 rows of 8 colours
    public byte[] mImageUniqueID = new byte[16];

    // The position
    public long mGPSVersionID;
    public String mGPSLatitudeRef, mGPSLatitude0, mGPSLatitude1, mGPSLatitude2, mGPSLongitudeRef,
        mGPSLongitude0, mGPSLongitude1, mGPSLongitude2;
    public long mGPSAltitudeRef;
    public String mGPSAltitude, mGPSTimeStamp0, mGPSTimeStamp1, mGPSTimeStamp2, mGPSSatellites, mGPSStatus,
        mGPSMeasureMode, mGPSDOP, mGPSSpeedRef, mGPSSpeed, mGPSTrackRef, mGPSTrack, mGPSImgDirectionRef,
        mGPSImgDirection, mGPSMapDatum, mGPSDestLatitudeRef, mGPSDestLatitude0, mGPSDestLatitude1,
        mGPSDestLatitude2, mGPSDestLongitudeRef, mGPSDestLongitude0, mGPSDestLongitude1, mGPSDestLongitude2,
        mGPSDestBearingRef, mGPSDestBearing, mGPSDestDistanceRef, mGPSDestDistance, mGPSProcessingMethod,
        mGPSAreaInformation, mGPSDateStamp;
    public long mGPSDifferential;
    public String mGPSHPositioningError;

    // Interoperability
    public String mInteroperabilityIndex;
    public long mInteroperabilityVersion;
    public String mRelatedImageFileFormat;
    public long mRelatedImageWidth, mRelatedImageLength;

    // The camera and its lens
    public String mCameraSerialNumber, mLensInfo0, mLensInfo1, mLensInfo2, mLensInfo3, mLensID, mLensMake,
        mLensName, mLensSerialNumber;
    public boolean mLensNameWasReadFromExif;
    public String mApproxFocusDistance, mFlashCompensation, mOwnerName, mFirmware, mTitle, mLensDistortInfo0,
        mLensDistortInfo1, mLensDistortInfo2, mLensDistortInfo3;
}
